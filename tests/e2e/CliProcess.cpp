/*
 * Starts the program as a child with a pipe on each of its three standard streams, so that a test
 * can send it a line and wait for the answer. All output read is kept, and each stream remembers
 * how far it has been searched. Wait ends a session in order: it closes the input, collects the
 * exit status and then reads what is left. The destructor kills a child that was never waited for.
 */
#include "e2e/CliProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace LumekAvatar::Testing {

CliProcess::CliProcess(const std::vector<std::string>& arguments) {
    int in[2], out[2], err[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) return;
    _pid = ::fork();
    if (_pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The child must also drop its copy of in[1]; while it held that end open, it would never
        // see the end of its own input.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
        std::vector<char*> argv{const_cast<char*>(LUMEK_CLI)};
        // The pointers refer to the caller's strings, which stay valid in the child until execv.
        // No shell is involved, so arguments need no quotes.
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(LUMEK_CLI, argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    _in = in[1];
    _out.fd = out[0];
    _err.fd = err[0];
}

CliProcess::~CliProcess() {
    // Wait sets _pid to -1, so a child that has already been collected isn't signalled again.
    if (_pid > 0) {
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
    }
    for (int fd : {_in, _out.fd, _err.fd})
        if (fd >= 0) ::close(fd);
}

void CliProcess::WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(_in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
}

std::string CliProcess::ReadUntil(Stream& stream, const std::string& fragment) {
    for (;;) {
        for (std::size_t end; (end = stream.text.find('\n', stream.scanned)) != std::string::npos;) {
            std::string line = stream.text.substr(stream.scanned, end - stream.scanned);
            // Lines passed over count as searched too, so a later call finds only what comes after
            // them. An unfinished line stays in place until its newline arrives.
            stream.scanned = end + 1;
            if (line.find(fragment) != std::string::npos) return line;
        }
        pollfd ready{stream.fd, POLLIN, 0};
        // The minute starts anew with each wait for data, so a program that keeps printing can
        // take longer in all.
        if (::poll(&ready, 1, 60'000) <= 0) return {};
        char buffer[4096];
        const ssize_t count = ::read(stream.fd, buffer, sizeof buffer);
        if (count <= 0) return {};
        stream.text.append(buffer, static_cast<std::size_t>(count));
    }
}

std::string CliProcess::ReadOutputUntil(const std::string& fragment) { return ReadUntil(_out, fragment); }

std::string CliProcess::ReadErrorUntil(const std::string& fragment) { return ReadUntil(_err, fragment); }

int CliProcess::Wait() {
    ::close(_in);
    // The destructor closes descriptors that aren't negative, so this keeps it from closing the
    // input twice.
    _in = -1;
    int raw = 0;
    ::waitpid(_pid, &raw, 0);
    _pid = -1;
    ReadUntil(_out, "\x01");  // the rest, up to the end
    ReadUntil(_err, "\x01");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace LumekAvatar::Testing
