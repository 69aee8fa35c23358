# wox for elvish: a function that lets wox move this shell to the directory
# its last CD left it in, with completion. Load it from ~/.config/elvish/rc.elv:
#   eval (slurp < /usr/local/share/wox/wox.elv)
#
# The function is named wox; with `set E:WOX_CMD = j` before that line it
# is j, and the completion follows the name.
#
# wox writes the directory, with a "/" after it, to the descriptor named by
# WOX_DIR_FD: here a pipe that is read once wox has ended, while wox's
# standard input, output and error stay the shell's. So a jump is one
# process and leaves nothing behind, and wox's failure is the function's:
# its exception, with wox's exit status in it.

use file
use re
use str

var wox-name = wox
if (and (has-env WOX_CMD) (!=s $E:WOX_CMD '')) {
  if (re:match '^[A-Za-z_][A-Za-z0-9_]*$' $E:WOX_CMD) {
    set wox-name = $E:WOX_CMD
  } else {
    echo 'wox: WOX_CMD='$E:WOX_CMD' is no name for a function; the function is wox' >&2
  }
}

fn wox-jump {|@args|
  var handback = (file:pipe)
  var failure = $nil
  try {
    # A WOX_COMPLETE=1 the user exported would have wox list names instead.
    tmp E:WOX_COMPLETE = ''
    tmp E:WOX_DIR_FD = 3
    e:wox $@args 3>$handback
  } catch e {
    set failure = $e
  } finally {
    file:close $handback[w]
  }
  var dir = (slurp < $handback)
  file:close $handback[r]
  # The builtin cd runs the after-chdir hooks, which keep the location
  # mode's history of directories.
  if (str:has-suffix $dir /) {
    set dir = $dir[..-1]
    if (==s $dir '') { set dir = / }
    if (!=s $dir $pwd) { cd $dir }
  }
  if (not-eq $failure $nil) { fail $failure }
}

# The names wox would match for the words typed after the command, each
# offered from where the word under the cursor begins, beside the path a
# jump to it takes.
fn wox-candidates {|@words|
  var typed = $words[1..]
  var tail = (str:join ' ' $typed)
  if (==s (str:trim-space $tail) '') { return }
  var skip = (- (count $tail) (count $typed[-1]))
  tmp E:WOX_COMPLETE = 1
  try {
    e:wox $tail 2>/dev/null | from-lines | each {|line|
      var name path = (str:split &max=2 "\t" $line)
      put [&name=$name[$skip..] &path=$path]
    }
  } catch {
  }
}

fn wox-complete {|@words|
  wox-candidates $@words | each {|c| edit:complex-candidate $c[name] &display=$c[name]'  '$c[path] }
}

# The editor's namespace is the one the user types in; the names go there.
eval 'edit:add-var '$wox-name'~ $wox-jump~
  set edit:completion:arg-completer['$wox-name'] = $wox-complete~'
