// SPDX-License-Identifier: MIT
// The values of a class list's fields, as a nurse types them: the sex in
// words or digits, numbers in ASCII or full-width digits with a unit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "judgement/entry_record.hpp"

namespace yoji::batch {

// Returns field (UTF-8) with full-width ASCII made ASCII, the ideographic
// space a blank, ASCII letters in lower case, and the blanks at both ends
// removed.
std::string normalise_field(std::string_view field);

// Returns the sex of a field (UTF-8): 1 or 2; 男, 女, 男児, 女児, 男の子,
// 女の子; M, F, boy, girl, male, female in any case; blanks around allowed.
std::optional<Sex> parse_sex(std::string_view field);

// Returns the number of a field (UTF-8): ASCII or full-width digits with at
// most one decimal point, then optionally unit ("cm" or "kg", ASCII or
// full-width, any case); blanks around allowed; nullopt for anything else.
std::optional<double> parse_measure(std::string_view field, std::string_view unit);

// Returns the whole number of years of a field (UTF-8): digits, optionally
// followed by 歳 or 才; nullopt for anything else.
std::optional<long long> parse_age(std::string_view field);

}  // namespace yoji::batch
