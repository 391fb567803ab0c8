#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "design/design.h"

// The design document ("com.brenvale.tubrix.design", formatVersion 1) built from the record. Does not validate.
nlohmann::json DesignToJson(const Design& design);

// Reads and validates a design document. On failure `out` is untouched and `error` says why.
bool DesignFromJson(const nlohmann::json& doc, Design& out, std::string& error);

// Range check of a record, guarding both reading and writing. Empties `error` on success.
bool ValidateDesign(const Design& design, std::string& error);
