#pragma once

// The parameter file (.prm): one CParams in an object archive. docs/parameter-file.md has the layout.

#include "model/params/params.h"
#include "platform/file.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

inline constexpr std::uint16_t kParamsSchema = 1103;

// Whatever happens, the old or the new file is there in full; a failure tells which.
Replacement SaveParameterFile(CParams& params, const std::filesystem::path& path);

enum class ParamsLoadResult { Loaded, NoFile, Damaged };

// Reads a file of any schema into a new set, checks that against the system, and only then assigns it to `params`. The
// operator is told of corrections and of damage.
ParamsLoadResult LoadParameterFile(CParams& params, const std::filesystem::path& path, CInitInfo& system,
                                   bool alarmDriverExists);
