#pragma once

#include <filesystem>
#include <string>

namespace velorn::testing {

// A file's bytes, or "" when it cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
// Replaces a file with exactly these bytes.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
// What a shell command prints on standard output.
std::string CaptureCommand(const std::string& command);
// Whether a program is on the PATH.
bool ProgramInstalled(const std::string& name);

}  // namespace velorn::testing
