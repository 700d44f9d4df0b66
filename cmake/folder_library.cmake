# quorvane_publish_folder(library folder): the library's users, and the library
# itself, see its headers as "folder/name.h" and nothing else of the source tree.
# The include path is a directory holding one link, named after the folder, so
# a file can include only the folders of the libraries it links: a reader that
# includes the writer's headers, or a writer file that includes document
# access, fails to compile.
function(quorvane_publish_folder library folder)
  set(view ${CMAKE_BINARY_DIR}/folder_views/${folder})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${library} INTERFACE ${view})
  else()
    target_include_directories(${library} PUBLIC ${view})
  endif()
endfunction()
