import { Bot, Feather, HardDrive, Route, Sparkles, Zap, type LucideIcon } from "lucide-react";
import { providerInfo } from "../../agents";
import { isProviderId } from "../../store/credentials/providers";

const ICONS: Record<string, LucideIcon> = { sparkles: Sparkles, bot: Bot, zap: Zap, feather: Feather, "hard-drive": HardDrive, route: Route };

/** The provider's icon and display name ("AI Assistant" when the provider is unknown). */
export function providerLook(provider: string | undefined | null): { Icon: LucideIcon; name: string } {
  if (!isProviderId(provider)) return { Icon: Bot, name: "AI Assistant" };
  const info = providerInfo(provider);
  return { Icon: ICONS[info.icon] ?? Bot, name: info.name };
}
