#include "support/StaticState.h"

#include "account/HttpUtil.h"
#include "account/SDKManager.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/util/Util.h"
#include "resources/AssetManager.h"
#include "ui/UIManager.h"

namespace testing_support {

void resetAllStatics() {
    GameConst::resetStatics();
    GameMain::resetStatics();
    UIManager::resetStatics();
    Util::resetStatics();
    AssetManager::ResetAll();
    kova::sdk::HttpUtil::resetStatics();
    kova::sdk::SDKManager::resetStatics();
}

}  // namespace testing_support
