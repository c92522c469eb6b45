#pragma once
// Peak memory means nothing under AddressSanitizer: it shadows every byte
// and keeps freed blocks in quarantine, so a bound on growth that holds in
// every other build fails there. The plain build checks those bounds.

namespace mervick::testing {

#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kPeakMemoryIsMeaningful = false;
#else
inline constexpr bool kPeakMemoryIsMeaningful = true;
#endif

}  // namespace mervick::testing
