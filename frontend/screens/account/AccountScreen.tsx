import { ScreenHeader } from "../../components/layout/ScreenHeader";
import { UnfinishedScreen } from "../../components/layout/UnfinishedScreen";

/** "/account": settings, keys and the signed-in user. */
export function AccountScreen() {
  return (
    <>
      <ScreenHeader title="Account" />
      <UnfinishedScreen what="Account and settings" />
    </>
  );
}
