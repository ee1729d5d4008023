# Reads Google Benchmark's JSON output (--benchmark_out, one key per line as
# the library writes it) and prints one user counter of one benchmark.
#   awk -v run=BM_StreamedVoices/128 -v counter=ns_per_voice_frame -f benchmark-counter.awk FILE
# The benchmark is found by its run name; the modifiers the library appends
# (/real_time, /min_time:0.5, /repeats:3, ...) are allowed, other arguments are
# not, so BM_StreamedVoices/1 never matches BM_StreamedVoices/16. With
# repetitions the "median" aggregate is printed, else the median of the
# iterations' values. Prints nothing when the benchmark or counter is absent.

function unquote(text)
{
    sub(/^[ \t]*"/, "", text)
    sub(/"[ \t]*,?[ \t]*$/, "", text)
    return text
}

function isModifier(part)
{
    return part ~ /^(real_time|process_time|manual_time)$/ || part ~ /^[a-z_]+:[0-9.e+-]+$/
}

function matches(name,    rest, parts, n, i)
{
    if (name == run)
        return 1
    if (substr(name, 1, length(run) + 1) != run "/")
        return 0
    rest = substr(name, length(run) + 2)
    n = split(rest, parts, "/")
    for (i = 1; i <= n; ++i)
        if (! isModifier(parts[i]))
            return 0
    return 1
}

function finishEntry()
{
    if (haveEntry && matches(runName) && haveValue) {
        if (runType == "aggregate") {
            if (aggregate == "median")
                median = value
        } else
            values[++count] = value
    }
    haveEntry = 0
    haveValue = 0
    runName = ""
    runType = "iteration"
    aggregate = ""
}

BEGIN { count = 0; median = "" }

/^[ \t]*\{/ { finishEntry(); haveEntry = 1; next }
/^[ \t]*\}/ { finishEntry(); next }

{
    line = $0
    key = line
    sub(/^[ \t]*"/, "", key)
    if (key == line)
        next
    sub(/".*$/, "", key)
    text = line
    sub(/^[^:]*:[ \t]*/, "", text)
    if (key == "name" && runName == "")
        runName = unquote(text)
    else if (key == "run_name")
        runName = unquote(text)
    else if (key == "run_type")
        runType = unquote(text)
    else if (key == "aggregate_name")
        aggregate = unquote(text)
    else if (key == counter) {
        sub(/[ \t]*,?[ \t]*$/, "", text)
        if (text ~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/) {
            value = text + 0
            haveValue = 1
        }
    }
}

END {
    finishEntry()
    if (median != "") {
        print median
        exit
    }
    if (count == 0)
        exit
    # Insertion sort: a handful of repetitions at most.
    for (i = 2; i <= count; ++i) {
        v = values[i]
        for (j = i - 1; j >= 1 && values[j] > v; --j)
            values[j + 1] = values[j]
        values[j + 1] = v
    }
    if (count % 2)
        print values[(count + 1) / 2]
    else
        print (values[count / 2] + values[count / 2 + 1]) / 2
}
