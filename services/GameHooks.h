// Taking the online services out of the game when their owner ends (the
// desktop's OnlineServices, the web's WebServices): the banners they drew go,
// and every door the screens and the board reach them through is closed.
#pragma once

namespace vemo::GameHooks {

void UninstallOnlineServices();

}  // namespace vemo::GameHooks
