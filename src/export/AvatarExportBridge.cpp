// The exporter's answers go to the host through the bridge's forwarders.
#include "bridge/AppLinks.h"
#include "export/AvatarExport.h"

namespace LumekAvatar {

void AvatarExport::Export(std::shared_ptr<ExportConfig> config) {
    Export(std::move(config), &AppLinks::OnAvatarExported, &AppLinks::OnErrorMessage);
}

}  // namespace LumekAvatar
