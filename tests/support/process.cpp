/*
 * Starts a program on PATH with three pipes and collects what it writes, along with small helpers
 * for splitting output and looking up programs. RunProgram places the child's pipe ends on
 * descriptors 0, 1 and 2, then closes its own copies of those ends so that end of file reaches it
 * once the child is done. One poll loop feeds input and drains both outputs, so a child that fills
 * one pipe while the parent waits on another cannot stall both. The exit code is the child's exit
 * status, or 128 plus the signal that ended it.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

extern char** environ;

namespace testsupport {

RunResult RunProgram(const std::vector<std::string>& argv, const std::string& input) {
  RunResult r;
  int in[2], out[2], err[2];
  // If any pipe cannot be made, the result keeps exitCode -1 and empty output.
  if (pipe(in) || pipe(out) || pipe(err)) return r;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, err[1], 2);
  // File actions run in order, so the originals close after being duplicated. The child must not
  // keep in[1], or its standard input would never reach end of file.
  for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&fa, fd);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  // posix_spawnp returns its error code instead of setting errno, hence strerror(rc).
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(in[0]);
  // Without closing the parent's copies of the write ends, reads below would never see end of
  // file.
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    r.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    return r;
  }
  // With SIGPIPE ignored, writing to a child that has exited without reading fails with EPIPE
  // instead of killing the test process; this setting applies to the whole process.
  signal(SIGPIPE, SIG_IGN);
  // Non-blocking writes take only what the pipe has room for, so the loop returns to draining
  // output.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  size_t written = 0;
  // With no input, standard input is closed at once, so the child sees end of file immediately.
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  bool outOpen = true, errOpen = true;
  char buf[65536];
  while (outOpen || errOpen) {
    pollfd fds[3];
    int n = 0;
    int outIdx = -1, errIdx = -1, inIdx = -1;
    if (outOpen) fds[outIdx = n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[errIdx = n++] = {err[0], POLLIN, 0};
    if (in[1] >= 0) fds[inIdx = n++] = {in[1], POLLOUT, 0};
    if (poll(fds, n, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (inIdx >= 0 && fds[inIdx].revents) {
      ssize_t w = write(in[1], input.data() + written, input.size() - written);
      if (w > 0) written += static_cast<size_t>(w);
      // A hard write error such as EPIPE drops the rest of the input by marking all of it written.
      if (w < 0 && errno != EAGAIN) written = input.size();
      if (written >= input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
    // POLLHUP also sets revents, so read is tried; 0 bytes means end of file, and any error but
    // EINTR also stops reading that pipe.
    auto drain = [&](int idx, int fd, std::string& dst, bool& open) {
      if (idx < 0 || !fds[idx].revents) return;
      ssize_t got = read(fd, buf, sizeof buf);
      if (got > 0)
        dst.append(buf, static_cast<size_t>(got));
      else if (got == 0 || errno != EINTR)
        open = false;
    };
    drain(outIdx, out[0], r.out, outOpen);
    drain(errIdx, err[0], r.err, errOpen);
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // For example, a child killed by SIGKILL (9) gives 137.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

// A trailing CR is removed, so CR LF output splits the same as LF. A final line without a line end
// is still returned, and a trailing line end adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Numbers are read until the first word that is not one: "1.5 2 abc 3" gives [1.5, 2], and a line
// that starts with text gives no row.
std::vector<std::vector<double>> NumberRows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  for (const auto& line : Lines(text)) {
    std::istringstream in(line);
    std::vector<double> row;
    double v;
    while (in >> v) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::istringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  // An unset or empty variable gives the fallback.
  return v && *v ? v : fallback;
}

}  // namespace testsupport
