// The remembered account name: the file "account" in the per-user folder holds the name exactly
// as typed (never the password), so the next start fills the account field.
#pragma once

#include <string>
#include <string_view>

namespace quarnel_app::login {

// A non-empty name is written atomically; the empty name erases the file. Without a per-user folder
// nothing happens.
void save_account(std::string_view name);
// The stored name without surrounding white space; empty when missing, unreadable or not UTF-8.
[[nodiscard]] std::string load_saved_account();

}  // namespace quarnel_app::login
