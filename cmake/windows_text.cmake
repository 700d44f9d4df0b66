# Writes a text file as Windows Notepad reads it: CRLF line ends; with
# CONFIGURE=ON the project's version filled in; with BOM=ON a UTF-8
# byte-order mark, so that non-ASCII text shows whatever the code page.
#   cmake -DIN=... -DOUT=... [-DVERSION=... -DCONFIGURE=ON] [-DBOM=ON] -P windows_text.cmake
cmake_minimum_required(VERSION 3.22)
file(READ "${IN}" text)
if(CONFIGURE)
  set(PROJECT_VERSION "${VERSION}")
  string(CONFIGURE "${text}" text @ONLY)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(BOM)
  string(ASCII 239 187 191 bom)
  set(text "${bom}${text}")
endif()
file(WRITE "${OUT}" "${text}")
