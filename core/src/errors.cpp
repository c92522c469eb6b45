/*
 * Builds the conversion error's message and keeps the rejected text.
 */
#include <mervick/errors.h>

namespace mervick {

ConversionError::ConversionError(const std::string& text)
    : Error("'" + text + "' is not a valid integer value"), m_text(text) {}

}  // namespace mervick
