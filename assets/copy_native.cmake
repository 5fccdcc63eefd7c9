# cmake -DFROM=DIR -DTO=DIR -P copy_native.cmake: copies a native build's generated assets
# (its files, not the build system's) into a cross build's tree.
file(GLOB _files LIST_DIRECTORIES false ${FROM}/*)
list(FILTER _files EXCLUDE REGEX "(\\.cmake|\\.stamp)$")
if(NOT _files)
  message(FATAL_ERROR "no generated assets in ${FROM}: build the native tree's assets first")
endif()
file(COPY ${_files} DESTINATION ${TO})
