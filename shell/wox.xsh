# wox for xonsh: a command that lets wox move this shell to the directory
# its last CD left it in, with completion. Load it from ~/.xonshrc:
#   source /usr/local/share/wox/wox.xsh
#
# The command is named wox; with `$WOX_CMD = 'j'` before that line it is j,
# and the completion follows the name.
#
# wox writes the directory, with a "/" after it, to the descriptor named by
# WOX_DIR_FD: here a pipe that is read once wox has ended, while wox's
# standard input, output and error stay the shell's. So a jump is one
# process and leaves nothing behind, and the command's status is wox's.


def _wox_setup():
    import os
    import re
    import shutil
    import subprocess
    import sys

    from xonsh.completers.tools import RichCompletion, contextual_command_completer_for
    from xonsh.dirstack import cd
    from xonsh.tools import unthreadable

    name = __xonsh__.env.get("WOX_CMD") or "wox"
    if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name):
        print(f"wox: WOX_CMD={name} is no name for a command; the command is wox", file=sys.stderr)
        name = "wox"

    def environment(**changes):
        env = __xonsh__.env.detype()
        env.update(changes)
        return env

    def program():
        # Found as the shell finds commands, on its own $PATH.
        return shutil.which("wox", path=environment().get("PATH")) or "wox"

    @unthreadable
    def jump(args):
        reading, writing = os.pipe()
        try:
            # A WOX_COMPLETE=1 the user exported would have wox list names instead.
            env = environment(WOX_DIR_FD=str(writing), WOX_COMPLETE="")
            try:
                status = subprocess.run([program(), *args], env=env, pass_fds=(writing,)).returncode
            except OSError as e:
                print(f"{name}: {e.strerror}: wox", file=sys.stderr)
                return 127
            os.close(writing)
            writing = -1
            handed = b""
            while chunk := os.read(reading, 65536):
                handed += chunk
        finally:
            os.close(reading)
            if writing >= 0:
                os.close(writing)
        if handed.endswith(b"/"):
            directory = os.fsdecode(handed[:-1]) or "/"
            # Through the shell's own cd: cd - and the directory stack know it.
            if directory != __xonsh__.env.get("PWD"):
                cd([directory])
        # A status of a signal's end as the shell gives it.
        return status if status >= 0 else 128 - status

    @contextual_command_completer_for(name)
    def complete(context):
        typed = [arg.value for arg in context.args[1:]] + [context.prefix]
        tail = " ".join(typed)
        if not tail.strip():
            return None
        listed = subprocess.run([program(), tail], env=environment(WOX_COMPLETE="1"), capture_output=True)
        skip = len(tail) - len(context.prefix)
        offered = []
        for line in os.fsdecode(listed.stdout).splitlines():
            found, _, path = line.partition("\t")
            offered.append(RichCompletion(found[skip:], description=path, display=found[skip:]))
        return offered

    aliases[name] = jump
    __xonsh__.completers[f"wox-{name}"] = complete
    __xonsh__.completers.move_to_end(f"wox-{name}", last=False)


_wox_setup()
del _wox_setup
