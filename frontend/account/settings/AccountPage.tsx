// "/account": who is signed in, the keys and provider, and the local database.
import { ScreenHeader } from "../../ui/ScreenHeader";
import { useUserStore } from "../../store/credentials/useUserStore";
import { AccountInfoCard } from "./AccountInfoCard";
import { ApiKeysCard } from "./ApiKeysCard";
import { DatabaseCard } from "./DatabaseCard";
import { ProviderSettingsCard } from "./ProviderSettingsCard";
import { useSwallowSidebarToggle } from "../../ui/useSwallowSidebarToggle";
import { VersionFooter } from "./VersionFooter";

export function AccountPage() {
  const user = useUserStore((s) => s.user);
  useSwallowSidebarToggle();
  return (
    <>
      <ScreenHeader title="Account" />
      <div className="min-h-0 flex-1 overflow-y-auto bg-surface px-4 py-5">
        <div className="mx-auto flex max-w-2xl flex-col gap-4">
          {user && <AccountInfoCard user={user} />}
          <ApiKeysCard />
          <ProviderSettingsCard />
          <DatabaseCard />
          <VersionFooter />
        </div>
      </div>
    </>
  );
}
