// Signing out of the app clears every provider key and the service token, in
// memory and in the keyring, and the provider selection.
import { keyringSettled } from "./keyring";
import { useApiKeysStore } from "./useApiKeysStore";
import { useProviderStore } from "./useProviderStore";
import { useUserStore } from "./useUserStore";

export async function clearCredentialSecrets(): Promise<void> {
  const keys = useApiKeysStore.getState();
  await Promise.all([
    keys.setGeminiApiKey(null),
    keys.setGroqApiKey(null),
    keys.setOpenAIApiKey(null),
    keys.setGridwrenApiKey(null),
    keys.setOpenrouterApiKey(null),
    useUserStore.getState().logout(),
  ]);
  useProviderStore.getState().setTextGenerationProvider(null);
  await keyringSettled();
}
