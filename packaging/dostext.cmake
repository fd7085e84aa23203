# write_dos_text(OUT TEXT): TEXT with every line ended by CR LF, written to
# OUT only when that changes what OUT holds, so that what depends on OUT is
# not made again for nothing.  Used at configure time and by the scripts the
# package build runs.
function(write_dos_text out text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  # (compared by hash: file(READ) would drop the CRs)
  set(old "")
  if(EXISTS ${out})
    file(SHA256 ${out} old)
  endif()
  string(SHA256 new "${text}")
  if(NOT old STREQUAL new)
    file(WRITE ${out} "${text}")
  endif()
endfunction()
