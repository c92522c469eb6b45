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

/// The most a deck list line may add to a load's peak memory where each line
/// is an entry of its own (two long names of one type in turn, or
/// headquarters lines in turn): a load keeps each name once and a line as
/// numbers in the card list, the Selection and the headquarters choices.
/// In mervick-cli, and in the window, which adds its own per-load structures.
inline constexpr long kCliBytesPerEntryLine = 40;
inline constexpr long kWindowBytesPerEntryLine = 60;

}  // namespace mervick::testing
