# The start of a window program in phases, from a Wine relay trace taken with
# +timestamp between the driver's "START BEGIN <ticks>" line and the return
# of the first ShowWindow that shows a window. Each call the program makes
# itself (at nesting depth 0) opens a phase by its kind; the calls nested in
# it, and the time up to the program's next call, belong to that phase.
# Prints one line per phase: its name, its calls with the nested ones, and
# its milliseconds.
#   awk -f bench/start_phases.awk TRACE

function kind(name, args,    field) {
  if (name ~ /InitCommonControls/) return "common controls"
  if (name ~ /RegisterClass|GetClassInfo|LoadCursor/) return "class registration"
  if (name ~ /CreateWindowEx/) {
    split(args, field, ",")
    # WS_CHILD is bit 30 of the style, the fourth argument.
    return substr(field[4], length(field[4]) - 7, 1) ~ /[4-7c-f]/ ? "controls" : "top-level windows"
  }
  if (name ~ /LoadImage|LoadIcon|CopyImage|DestroyIcon/) return "icons"
  if (name ~ /SendMessage/ && args ~ /^[0-9a-f]+,00000080|^[0-9a-f]+,00000170/) return "icons"
  if (name ~ /GetDC|ReleaseDC|GetDeviceCaps|CreateFont|SelectObject|GetTextMetrics|GetTextExtent|AdjustWindowRect|GetSystemMetrics/)
    return "fonts and measuring"
  if (name ~ /SendMessage|SetWindowLong/) return "controls"
  if (name ~ /Shell_NotifyIcon/) return "notification-area icon"
  if (name ~ /ShowWindow|SetWindowPos/) return "first show"
  return "other"
}

# Milliseconds since CreateProcess from a line's "seconds.milliseconds:" stamp.
function stamp(line,    t) {
  t = line
  sub(/:.*/, "", t)
  return t * 1000 - begin
}

function enter(phase, at) {
  if (current != "") ms[current] += at - since
  current = phase
  since = at
  if (!(phase in order)) order[phase] = ++phases
}

/^START BEGIN/ { on = 1; begin = $3; current = ""; enter("process start", 0); next }
!on { next }
/:(Call|Ret ) (window proc|PE DLL|dll|TLS)/ { next }
/:Call / {
  name = $0; sub(/.*:Call /, "", name); sub(/\(.*/, "", name)
  args = $0; sub(/^[^(]*\(/, "", args); sub(/\) ret=.*/, "", args)
  if (depth == 0) {
    if (name ~ /InitCommonControls/) own = 1
    if (own) enter(kind(name, args), stamp($0))
    showing = name ~ /ShowWindow/ && args !~ /,00000000$/
  }
  calls[current]++
  depth++
  next
}
/:Ret  / {
  if (--depth == 0 && own && showing) {
    enter("end", stamp($0))
    exit
  }
}
END {
  for (p in order) if (p != "end") line[order[p]] = p
  for (i = 1; i <= phases; i++)
    if (i in line) printf "%s\t%d\t%.0f\n", line[i], calls[line[i]], ms[line[i]]
}
