// Whether the tests run under the address sanitizer: such builds reserve far more address space
// than a memory limit lets through, and run the program's own code many times slower, so the few
// tests that bound memory or time use it to skip or widen what a sanitized build cannot meet.
#pragma once

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool addressSanitizer = true;
#else
inline constexpr bool addressSanitizer = false;
#endif
#else
inline constexpr bool addressSanitizer = false;
#endif

}  // namespace testsupport
