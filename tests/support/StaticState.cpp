#include "support/StaticState.h"

#include "account/HttpUtil.h"
#include "account/SDKManager.h"
#include "audio/AudioCenter.h"
#include "channel/ChannelSdkManager.h"
#include "channel/LocalChannelSdk.h"
#include "core/GameConst.h"
#include "core/GameMain.h"
#include "core/util/Util.h"
#include "game/GameTrace.h"
#include "resources/AssetManager.h"
#include "resources/LoadSpriteManager.h"
#include "resources/PoolMgr.h"
#include "startup/StartupTimings.h"
#include "ui/TVInput.h"
#include "ui/UIManager.h"
#include "ui/cd.h"

namespace testing_support {

void resetAllStatics() {
    GameConst::resetStatics();
    GameMain::resetStatics();
    UIManager::resetStatics();
    Util::resetStatics();
    AssetManager::ResetAll();
    UISystem::LoadSpriteManager::resetStatics();
    PoolMgr::resetStatics();
    AudioCenter::resetStatics();
    ChannelSdkManager::resetStatics();
    LocalChannelSdk::resetStatics();
    GameTrace::resetStatics();
    TVInput::resetStatics();
    cd::resetStatics();
    kova::sdk::HttpUtil::resetStatics();
    kova::sdk::SDKManager::resetStatics();
    StartupTimings::resetStatics();
    TVInput::resetStatics();
    cd::resetStatics();
}

}  // namespace testing_support
