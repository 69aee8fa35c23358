/* A DOS .COM program: one 64 KB segment shared by code, data and stack.
 *
 * DOS loads the file at offset 100h, just past the program segment prefix,
 * and starts it there; the stack pointer starts at the top of the segment.
 * Everything the program needs must fit below the stack it reserves, and
 * what is left between the uninitialised data and the stack becomes the
 * program's text storage.
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Deep enough for the deepest call chain plus the BIOS and DOS, which run
 * on our stack, and an interrupt or two on top. */
__stack_size = 0x1000;
/* Below this much the start-up cannot even report that memory is short
 * through the failure report, which needs its data and some stack. */
__start_up_floor = __bss_end + 0x400;

SECTIONS
{
    . = 0x100;

    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }

    .rodata : { *(.rodata .rodata.*) }

    .init_array : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }

    .data : { *(.data .data.*) }

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }

    /DISCARD/ : {
        *(.eh_frame*) *(.note*) *(.comment) *(.fini_array*)
    }
}

ASSERT(__bss_end + __stack_size <= 0x10000,
       "the program and its stack do not fit the 64 KB segment")
