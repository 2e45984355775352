# Compiles the built front end (a folder of files) into a compressed GResource
# bundle; the host serves it under its own URI scheme. Without a built front
# end the bundle is empty and the app refuses to start with a clear message.
function(gw_embed_frontend dist_dir out_var)
  set(xml ${CMAKE_CURRENT_BINARY_DIR}/frontend.gresource.xml)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/frontend_resources.c)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${dist_dir} ${dist_dir}/*)
  set(body "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"/app/gridwren/frontend\">\n")
  foreach(f ${files})
    string(APPEND body "    <file compressed=\"true\">${f}</file>\n")
  endforeach()
  string(APPEND body "  </gresource>\n</gresources>\n")
  file(CONFIGURE OUTPUT ${xml} CONTENT "${body}")
  list(TRANSFORM files PREPEND ${dist_dir}/ OUTPUT_VARIABLE deps)
  file(MAKE_DIRECTORY ${dist_dir})
  add_custom_command(
    OUTPUT ${out}
    COMMAND glib-compile-resources --sourcedir=${dist_dir} --generate-source --manual-register
            --c-name=gw_frontend --target=${out} ${xml}
    DEPENDS ${xml} ${deps}
    COMMENT "Embedding the front end")
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
