# Run by CPack on the staged tree: manual pages and the changelog
# compressed, without a time stamp, so that the same sources make the same
# package.
file(GLOB_RECURSE documents
  "${CPACK_TEMPORARY_DIRECTORY}/*/share/man/*.[1-9]"
  "${CPACK_TEMPORARY_DIRECTORY}/*/share/doc/wox/changelog")
foreach(document IN LISTS documents)
  execute_process(COMMAND gzip -9nf "${document}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
