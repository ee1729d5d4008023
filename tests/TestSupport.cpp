#include "TestSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <pthread.h>
#include <unistd.h>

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

CommandResult runCommand (const juce::StringArray& arguments, int timeoutMs)
{
    CommandResult result;
    juce::ChildProcess process;
    if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return result;
    result.output = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (timeoutMs))
        result.exitCode = (int) process.getExitCode();
    else
        process.kill();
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
