# Fails when the program ELF holds a coprocessor instruction: the DOS
# programs must run on a 386 without one. The code is 16-bit, so it is
# disassembled as such; every x87 instruction (escape opcodes D8h-DFh)
# and the wait that goes with them show as a mnemonic beginning with "f".
#   cmake -DELF=program.elf -P x87_scan.cmake
execute_process(COMMAND objdump -d -M i8086 --no-show-raw-insn ${ELF}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "objdump could not disassemble ${ELF}")
endif()
string(REGEX MATCHALL "[0-9a-f]+:\t(f[a-z0-9]*|wait)[^\n]*" found "${listing}")
if(found)
  list(JOIN found "\n  " lines)
  message(FATAL_ERROR "${ELF} holds coprocessor instructions:\n  ${lines}")
endif()
