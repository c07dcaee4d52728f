// scrawl --sync CONFIG: the host's event scheduler takes other boards'
// lines onto the wall between visits, with no caller and no screen.
#include <ostream>

#include "wall/base/settings.h"
#include "wall/network/network.h"
#include "wall/store/store.h"

namespace wall {

int SyncWall(Session& s, const std::string& configPath, std::ostream& out, std::ostream& err) {
  // The board's name (line 2) names this board's own posts.
  if (!ReadInstallation(s, configPath, err)) return 1;
  WallSettings set = WallSettingsOf(s);
  if (!NetworkOf(s, false) && set.ibolJam.empty() && set.ibolAddress.empty()) {
    err << "scrawl: --sync: SCRAWL.INI sets up no inter-board wall (ibol_jam, ibol_address)\n";
    return 1;
  }
  if (!NetworkOf(s, true)) return 1;
  HealStore(s);
  int added = ImportLines(s);
  PostSpooled(s, kSyncPostWait);
  if (added < 0) return 1;
  out << "scrawl: " << added << (added == 1 ? " line" : " lines") << " from other boards\n";
  return 0;
}

}  // namespace wall
