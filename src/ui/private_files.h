#pragma once

// The settings store holds saved passwords, so only its owner may read it.
// Every save replaces the file, so the windows restrict it after each of
// their writes.
namespace trivanta {

void RestrictRegistryFile();

}  // namespace trivanta
