/*
 * Small helpers that read and write whole files as raw bytes and ask the shell about commands.
 */
#include "files.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace velorn::testing {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string CaptureCommand(const std::string& command) {
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  // fread gives 0 at the end of the output; appending by count keeps NUL bytes and a short last
  // block.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    out.append(buffer, got);
  }
  pclose(pipe);
  return out;
}

bool ProgramInstalled(const std::string& name) {
  // The shell's own lookup exits 0 when it finds the name.
  return std::system(("command -v " + name + " > /dev/null 2>&1").c_str()) == 0;
}

}  // namespace velorn::testing
