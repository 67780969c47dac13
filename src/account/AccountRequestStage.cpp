#include "account/AccountRequestStage.h"

#include <exception>

#include "account/HttpUtil.h"
#include "engine/base/PrintableText.h"
#include "engine/log/Log.h"

namespace kova::sdk {

void AccountRequestStage::beginFrame(engine::Runtime& /*runtime*/) {
    // One failing handler must not hold back the answers behind it for a whole frame.
    for (size_t tries = HttpUtil::Pending(); tries > 0; --tries) {
        try {
            HttpUtil::Poll();
            return;
        } catch (const std::exception& error) {
            engine::Log::error(std::string("account request: ") +
                               engine::PrintableText::oneLine(error.what()));
        }
    }
}

}  // namespace kova::sdk
