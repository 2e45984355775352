// Model calls and credential steps run inside the real app for the end-to-end
// test, through the same stores, keyring and transports the screens use. The
// test bundles this module and loads it into the app's page.
import { generateText } from "ai";
import { appConfig } from "../../../host/config";
import { keyringSettled, useKeyringStatus } from "../../../store/credentials/keyring";
import type { ProviderId } from "../../../store/credentials/providers";
import { credentialsRestored } from "../../../store/credentials/restore";
import { useApiKeysStore } from "../../../store/credentials/useApiKeysStore";
import { useProviderStore } from "../../../store/credentials/useProviderStore";
import { useUserStore, type User } from "../../../store/credentials/useUserStore";
import { activeChatModel } from "../install";

export interface SavedKeys {
  gemini?: string;
  openai?: string;
  groq?: string;
  openrouter?: string;
  ollamaBaseUrl?: string;
}

export const inAppProviders = {
  config: () => appConfig(),

  async saveKeys(keys: SavedKeys, user?: User) {
    await credentialsRestored();
    const store = useApiKeysStore.getState();
    const written = await Promise.all([
      keys.gemini !== undefined ? store.setGeminiApiKey(keys.gemini) : true,
      keys.openai !== undefined ? store.setOpenAIApiKey(keys.openai) : true,
      keys.groq !== undefined ? store.setGroqApiKey(keys.groq) : true,
      keys.openrouter !== undefined ? store.setOpenrouterApiKey(keys.openrouter) : true,
      keys.ollamaBaseUrl !== undefined ? store.setOllamaBaseUrl(keys.ollamaBaseUrl) : true,
    ]);
    if (user) await useUserStore.getState().login(user);
    await keyringSettled();
    return { written, keyring: useKeyringStatus.getState() };
  },

  async restored() {
    await credentialsRestored();
    const { geminiApiKey, openaiApiKey, groqApiKey, openrouterApiKey, gridwrenApiKey, ollamaBaseUrl } = useApiKeysStore.getState();
    return {
      keys: { geminiApiKey, openaiApiKey, groqApiKey, openrouterApiKey, gridwrenApiKey, ollamaBaseUrl },
      user: useUserStore.getState().user,
      provider: useProviderStore.getState().textGenerationProvider,
      keyring: useKeyringStatus.getState(),
    };
  },

  /** Selects a provider and makes one model call through the resolved handle. */
  async call(provider: ProviderId, prompt: string) {
    await credentialsRestored();
    useProviderStore.getState().setTextGenerationProvider(provider);
    try {
      const model = await activeChatModel();
      if (!model) return { error: "nothing resolved" };
      const result = await generateText({ model, system: "End-to-end check.", prompt, temperature: 0.5, maxRetries: 0 });
      return { text: result.text };
    } catch (e) {
      return { error: e instanceof Error ? e.message : String(e) };
    }
  },
};
