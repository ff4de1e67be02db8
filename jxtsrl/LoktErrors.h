#pragma once
// The message-router error texts, keys "ERR_0" to "ERR_31".

#include "jxtsrl/Vocabulary.h"

#include <cstddef>

namespace jxtsrl {

extern const TLocalizationInfo kLoktErrorTexts[];
extern const std::size_t kLoktErrorTextCount;

} // namespace jxtsrl
