# A path as it is written in a unit's command line: one word, in quotes,
# with what systemd would expand there ($, %) doubled.
function(unit_command_path out path)
  string(REPLACE "\\" "\\\\" path "${path}")
  string(REPLACE "\"" "\\\"" path "${path}")
  string(REPLACE "%" "%%" path "${path}")
  string(REPLACE "$" "$$" path "${path}")
  set(${out} "\"${path}\"" PARENT_SCOPE)
endfunction()
