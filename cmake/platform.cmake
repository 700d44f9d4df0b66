# Chooses the implementation file of each platform seam.
if(WIN32)
  set(QUORVANE_PLATFORM windows)
  # Numbers must print as glibc prints them: the classic runtime rounds
  # exact ties of "%0.6lf" away from zero.
  add_compile_definitions(__USE_MINGW_ANSI_STDIO=1 WIN32_LEAN_AND_MEAN NOMINMAX)
  # No runtime DLLs beyond those every Windows has.
  add_link_options(-static -static-libgcc -static-libstdc++)
  # No link time in the PE header: the same sources give the same bytes.
  add_link_options(-Wl,--no-insert-timestamp)
else()
  set(QUORVANE_PLATFORM native)
endif()
