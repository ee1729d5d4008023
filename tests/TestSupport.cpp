#include "TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

ScopedTempDir::ScopedTempDir()
{
    auto tmpl = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("torvell-XXXXXX").getFullPathName().toStdString();
    if (mkdtemp (tmpl.data()) != nullptr)
        dir = juce::File (juce::String (tmpl));
}

ScopedTempDir::~ScopedTempDir()
{
    if (dir != juce::File() && dir.isDirectory())
        dir.deleteRecursively();
}

const juce::File& TestDataRoot::processRoot()
{
    static const juce::File root = []
    {
        static ScopedTempDir holder;
        const auto r = holder.get();
        setenv ("TORVELL_DATA_ROOT", r.getFullPathName().toRawUTF8(), 1);
        install (r);
        return r;
    }();
    return root;
}

bool TestDataRoot::install (const juce::File& root, const juce::String& instDir)
{
    juce::StringArray args { "bash", juce::String (TORVELL_SOURCE_DIR) + "/tools/install-data.sh", root.getFullPathName() };
    if (instDir.isNotEmpty())
        args.add (instDir);
    return runCommand (args).exitCode == 0;
}

juce::File TestDataRoot::writeSettings (const juce::File& makerFolder, const juce::String& product,
                                        const juce::String& section,
                                        const std::vector<std::pair<juce::String, juce::String>>& entries)
{
    juce::XmlElement plist ("plist");
    plist.setAttribute ("version", "1.0");
    auto* dict = plist.createNewChildElement ("dict");
    for (const auto& [key, value] : entries)
    {
        dict->createNewChildElement ("key")->addTextElement (key);
        dict->createNewChildElement ("string")->addTextElement (value);
    }
    auto file = makerFolder.getChildFile (product + "/Configs/var.edivuzovud." + product + "." + section + ".plist");
    file.getParentDirectory().createDirectory();
    plist.writeTo (file, {});
    return file;
}

juce::String CommandResult::lastLine() const
{
    auto lines = juce::StringArray::fromLines (output);
    lines.removeEmptyStrings();
    return lines.isEmpty() ? juce::String() : lines[lines.size() - 1];
}

namespace
{
using Clock = std::chrono::steady_clock;

/** A process's standard streams close as it exits, a moment before its end
    can be reaped (longer on a loaded machine); output that closed longer
    than this before is reported. */
constexpr int outputCloseGraceMs = 1000;

int millisecondsBetween (Clock::time_point from, Clock::time_point to)
{
    return (int) std::chrono::duration_cast<std::chrono::milliseconds> (to - from).count();
}

/** The program execvp would run for name: a name with a slash as it is,
    else the first executable file of that name in a folder of PATH. */
std::string findProgram (const juce::String& name)
{
    if (name.isEmpty() || name.containsChar ('/'))
        return name.toStdString();
    const char* path = std::getenv ("PATH");
    juce::StringArray folders;
    folders.addTokens (path != nullptr ? juce::String (path) : juce::String ("/usr/local/bin:/usr/bin:/bin"), ":", "");
    for (auto folder : folders)
    {
        const auto candidate = ((folder.isEmpty() ? juce::String (".") : folder) + "/" + name).toStdString();
        struct stat info {};
        if (::stat (candidate.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return name.toStdString();
}

juce::String signalName (int number)
{
    if (const char* abbreviation = sigabbrev_np (number))
        return "SIG" + juce::String (abbreviation);
    return "signal " + juce::String (number);
}

/** The arguments as a shell would take them back. */
juce::String commandLine (const juce::StringArray& arguments)
{
    juce::StringArray words;
    for (const auto& argument : arguments)
    {
        const bool plain = argument.isNotEmpty()
                           && argument.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=./,:@%");
        words.add (plain ? argument : "'" + argument.replace ("'", "'\\''") + "'");
    }
    return words.joinIntoString (" ");
}

/** Where the kernel left the core of process pid, ended by signal in
    workingFolder after started, as /proc/sys/kernel/core_pattern names it;
    when there is no such file, why. */
struct CoreFile
{
    juce::File file;
    juce::String why;
};

CoreFile findCore (pid_t pid, int signal, const juce::File& workingFolder, juce::Time started)
{
    const auto pattern = juce::File ("/proc/sys/kernel/core_pattern").loadFileAsString().trim();
    if (pattern.isEmpty())
        return { {}, "core_pattern unreadable" };
    if (pattern.startsWithChar ('|'))
        return { {}, "the system's core handler took it (core_pattern " + pattern + ")" };
    // The pattern's fields this process knows are filled in; any other
    // (the program's name, the time, the host) matches anything.
    juce::String wildcard;
    bool hasPid = false;
    for (int i = 0; i < pattern.length(); ++i)
    {
        if (pattern[i] != '%' || i + 1 == pattern.length())
        {
            wildcard += juce::String::charToString (pattern[i]);
            continue;
        }
        switch (pattern[++i])
        {
            case '%': wildcard += "%"; break;
            case 'p': case 'P': case 'i': case 'I': wildcard += juce::String (pid); hasPid = true; break;
            case 's': wildcard += juce::String (signal); break;
            case 'u': wildcard += juce::String ((int) ::getuid()); break;
            case 'g': wildcard += juce::String ((int) ::getgid()); break;
            default: wildcard += "*"; break;
        }
    }
    if (! hasPid && juce::File ("/proc/sys/kernel/core_uses_pid").loadFileAsString().trim() == "1")
        wildcard << "." << juce::String (pid);
    const auto where = workingFolder.getChildFile (wildcard);   // an absolute pattern stays as it is
    const auto name = where.getFileName();
    if (name.removeCharacters ("*").isEmpty())
        return { {}, "core_pattern " + pattern + " names no file to look for" };
    juce::File newest;
    for (const auto& candidate : where.getParentDirectory().findChildFiles (juce::File::findFiles, false, name))
        if (candidate.getLastModificationTime() >= started - juce::RelativeTime::seconds (1)
            && (newest == juce::File() || candidate.getLastModificationTime() > newest.getLastModificationTime()))
            newest = candidate;
    if (newest == juce::File())
        return { {}, "none found as " + where.getFullPathName() + " (core_pattern " + pattern + ")" };
    return { newest, {} };
}

/** Keeps what can tell why a run ended by a signal in folder: a record
    (signal, test, arguments, working folder, output) and the core file,
    moved beside it. Returns the record. */
juce::File keepSignalRecord (const juce::File& folder, const juce::StringArray& arguments, pid_t pid, int status,
                             const juce::String& output, juce::Time started)
{
    const int signal = WTERMSIG (status);
    folder.createDirectory();
    const auto base = started.formatted ("%Y%m%d-%H%M%S") + "-" + juce::String (pid) + "-" + signalName (signal);
    const auto workingFolder = juce::File::getCurrentWorkingDirectory();

    juce::String core;
    rlimit limit {};
    ::getrlimit (RLIMIT_CORE, &limit);
    if (! WCOREDUMP (status))
        core = "none written (the signal writes none, or the system's limit allows none: hard limit "
               + (limit.rlim_max == RLIM_INFINITY ? juce::String ("unlimited") : juce::String ((juce::int64) limit.rlim_max))
               + ")";
    else if (const auto found = findCore (pid, signal, workingFolder, started); found.file == juce::File())
        core = "dumped; " + found.why;
    else
    {
        const auto kept = folder.getChildFile (base + ".core");
        core = found.file.moveFileTo (kept) ? kept.getFullPathName() : found.file.getFullPathName() + " (not movable)";
    }

    juce::String test = "(none)";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        test = juce::String (info->test_suite_name()) + "." + info->name();
    const auto record = folder.getChildFile (base + ".txt");
    record.replaceWithText ("signal: " + juce::String (signal) + " (" + signalName (signal) + ")\n"
                            + "started: " + started.toISO8601 (true) + "\n"
                            + "test: " + test + "\n"
                            + "arguments: " + commandLine (arguments) + "\n"
                            + "working folder: " + workingFolder.getFullPathName() + "\n"
                            + "core: " + core + "\n"
                            + "output:\n" + output,
                            false, false, "\n");
    return record;
}

/** Where runCommand keeps its records of runs ended by a signal. */
juce::File signalRecordFolder()
{
    if (const char* chosen = std::getenv ("TORVELL_TEST_SIGNAL_RECORDS"); chosen != nullptr && *chosen != 0)
        return juce::File::getCurrentWorkingDirectory().getChildFile (chosen);
#ifdef TORVELL_BINARY_DIR
    return juce::File (TORVELL_BINARY_DIR).getChildFile ("signalled-runs");
#else
    return juce::File::getCurrentWorkingDirectory().getChildFile ("signalled-runs");
#endif
}
} // namespace

CommandResult runChildProcess (const juce::StringArray& arguments, int timeoutMs, const juce::File& recordFolder)
{
    CommandResult result;
    if (arguments.isEmpty())
    {
        result.output = "runCommand: no command\n";
        return result;
    }

    // Everything the child uses is made before the fork: between fork and
    // exec a child of a process with threads may call only what is safe in
    // a signal handler (no allocation, no lock).
    std::vector<std::string> words;
    for (const auto& argument : arguments)
        words.push_back (argument.toStdString());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back (word.data());
    argv.push_back (nullptr);
    const auto program = findProgram (arguments[0]);
    const auto cannotRun = "runCommand: cannot run " + program + "\n";
    // A core is written only where it is kept.
    rlimit core {};
    ::getrlimit (RLIMIT_CORE, &core);
    core.rlim_cur = recordFolder != juce::File() ? core.rlim_max : 0;

    int pipe[2] = { -1, -1 };
    if (::pipe2 (pipe, O_CLOEXEC) != 0)
    {
        result.output = "runCommand: no pipe for " + arguments[0] + ": " + juce::String (std::strerror (errno)) + "\n";
        return result;
    }
    const int devNull = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
    const auto startedAt = juce::Time::getCurrentTime();
    const auto started = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (devNull >= 0)
            ::dup2 (devNull, STDIN_FILENO);
        ::dup2 (pipe[1], STDOUT_FILENO);
        ::dup2 (pipe[1], STDERR_FILENO);
        ::setrlimit (RLIMIT_CORE, &core);
        // A signal this process ignores or blocks (SIGPIPE while a test
        // writes into a pipe) would stay so in the program.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        ::sigemptyset (&standard.sa_mask);
        ::sigaction (SIGPIPE, &standard, nullptr);
        sigset_t none;
        ::sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);
        ::execv (program.c_str(), argv.data());
        [[maybe_unused]] const auto written = ::write (STDERR_FILENO, cannotRun.data(), cannotRun.size());
        ::_exit (127);
    }
    ::close (pipe[1]);
    if (devNull >= 0)
        ::close (devNull);
    if (pid < 0)
    {
        ::close (pipe[0]);
        result.output = "runCommand: could not start " + arguments[0] + ": " + juce::String (std::strerror (errno)) + "\n";
        return result;
    }

    // The output is read as it comes while the process's end is watched
    // (its pidfd, or a look every 10 ms on a kernel without one): the run is
    // over once the process has ended and its output has closed.
    const int pidFd = (int) ::syscall (SYS_pidfd_open, pid, 0);
    const auto deadline = started + std::chrono::milliseconds (std::max (timeoutMs, 0));
    juce::MemoryOutputStream output;
    std::optional<Clock::time_point> outputClosed, processEnded;
    int status = 0;
    const auto reap = [&] (int options)
    {
        pid_t reaped;
        do
            reaped = ::waitpid (pid, &status, options);
        while (reaped < 0 && errno == EINTR);
        if (reaped == pid)
            processEnded = Clock::now();
    };
    std::vector<char> buffer (65536);
    while ((! outputClosed || ! processEnded) && Clock::now() < deadline)
    {
        pollfd watched[2] {};
        nfds_t count = 0;
        if (! outputClosed)
            watched[count++] = { pipe[0], POLLIN, 0 };
        if (! processEnded && pidFd >= 0)
            watched[count++] = { pidFd, POLLIN, 0 };
        auto waitMs = millisecondsBetween (Clock::now(), deadline) + 1;
        if (! processEnded && pidFd < 0)
            waitMs = std::min (waitMs, 10);
        ::poll (watched, count, waitMs);
        if (! outputClosed && watched[0].revents != 0)
        {
            const auto got = ::read (pipe[0], buffer.data(), buffer.size());
            if (got > 0)
                output.write (buffer.data(), (size_t) got);
            else if (got == 0 || errno != EINTR)
                outputClosed = Clock::now();
        }
        if (! processEnded)
            reap (WNOHANG);
    }
    ::close (pipe[0]);
    if (pidFd >= 0)
        ::close (pidFd);

    juce::StringArray notes;
    const bool endedByItself = processEnded.has_value();
    if (! processEnded)
    {
        ::kill (pid, SIGKILL);
        reap (0);
        result.timedOut = true;
        notes.add ("runCommand: still running after " + juce::String (timeoutMs) + " ms: killed"
                   + (outputClosed ? juce::String (" (its output had closed " + juce::String (millisecondsBetween (*outputClosed, Clock::now()))
                                                   + " ms before)")
                                   : juce::String()));
    }
    else if (! outputClosed)
    {
        result.timedOut = true;
        notes.add ("runCommand: ended, but its output was still open after " + juce::String (timeoutMs)
                   + " ms (held by a process it started)");
    }
    else if (const auto early = millisecondsBetween (*outputClosed, *processEnded); early > outputCloseGraceMs)
    {
        notes.add ("runCommand: the output closed " + juce::String (early) + " ms before the process ended");
    }

    // A signal that ended the process names it, whether or not a process it
    // started still held its output; the kill at the time limit is ours.
    result.output = output.toString();
    if (endedByItself && WIFSIGNALED (status))
    {
        result.signal = WTERMSIG (status);
        result.exitCode = 128 + result.signal;
        auto line = "runCommand: ended by signal " + juce::String (result.signal) + " (" + signalName (result.signal) + ")"
                    + (WCOREDUMP (status) ? ", core dumped" : "");
        if (recordFolder != juce::File())
            line << "; record kept in "
                 << keepSignalRecord (recordFolder, arguments, pid, status, result.output, startedAt).getFullPathName();
        notes.insert (0, line);
    }
    else if (result.timedOut)
        result.exitCode = -1;
    else if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);

    if (! notes.isEmpty())
    {
        if (result.output.isNotEmpty() && ! result.output.endsWithChar ('\n'))
            result.output << "\n";
        result.output << notes.joinIntoString ("\n") << "\n";
    }
    return result;
}

CommandResult runCommand (const juce::StringArray& arguments, int timeoutMs)
{
    auto result = runChildProcess (arguments, timeoutMs, signalRecordFolder());
    if (result.signal != 0)
        ADD_FAILURE() << commandLine (arguments) << "\n" << result.lastLine();
    return result;
}

void runOnStackOf (size_t stackBytes, const std::function<void()>& work)
{
    pthread_attr_t attributes;
    ASSERT_EQ (pthread_attr_init (&attributes), 0);
    ASSERT_EQ (pthread_attr_setstacksize (&attributes, stackBytes), 0);
    pthread_t thread;
    auto run = [] (void* given) -> void*
    {
        (*static_cast<const std::function<void()>*> (given))();
        return nullptr;
    };
    const auto started = pthread_create (&thread, &attributes, run, const_cast<std::function<void()>*> (&work));
    pthread_attr_destroy (&attributes);
    ASSERT_EQ (started, 0);
    pthread_join (thread, nullptr);
}

juce::File makeNamedPipe (const juce::File& file)
{
    EXPECT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0) << file.getFullPathName();
    return file;
}

PipeWriter::PipeWriter (const juce::File& p, const juce::MemoryBlock& bytes, size_t total)
    : pipe (p),
      thread ([path = p.getFullPathName().toStdString(), &bytes, total]
      {
          // What the reader leaves unread ends the write (EPIPE, not the signal).
          std::signal (SIGPIPE, SIG_IGN);
          const int fd = ::open (path.c_str(), O_WRONLY | O_CLOEXEC);
          const auto* data = static_cast<const char*> (bytes.getData());
          for (size_t at = 0; fd >= 0 && bytes.getSize() > 0 && at < total;)
          {
              const auto offset = at % bytes.getSize();
              const auto wrote = ::write (fd, data + offset, std::min (total - at, bytes.getSize() - offset));
              if (wrote <= 0)
                  break;
              at += (size_t) wrote;
          }
          if (fd >= 0)
              ::close (fd);
      })
{
}

void PipeWriter::join()
{
    if (! thread.joinable())
        return;
    // A reader that never opened the pipe would leave the writer waiting in its open.
    if (const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
        ::close (fd);
    thread.join();
}
