// Provider credentials and model choices, persisted under "api-keys-storage".
// The API keys and the service token are secrets: they live in the keyring
// (keyring.ts) and in memory, never in the persisted entry. Clear-text keys that
// earlier versions left in the entry are kept usable, moved to the keyring at
// start-up (restore.ts) and only then dropped from the entry.
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { safeLocalStorage } from "../persistence";
import { writeSecret } from "./keyring";
import {
  DEFAULT_MODELS,
  DEFAULT_OLLAMA_MODELS,
  DEFAULT_OPENROUTER_MODELS,
  PROVIDER_FIELDS,
  PROVIDER_IDS,
  type CredentialField,
  type ModelField,
  type ModelRecord,
  type ProviderId,
} from "./providers";
import { useProviderStore } from "./useProviderStore";

export const SECRET_KEY_FIELDS = ["geminiApiKey", "groqApiKey", "openaiApiKey", "openrouterApiKey", "gridwrenApiKey"] as const;
export type SecretKeyField = (typeof SECRET_KEY_FIELDS)[number];

export interface ApiKeysData {
  geminiApiKey: string | null;
  groqApiKey: string | null;
  openaiApiKey: string | null;
  gridwrenApiKey: string | null;
  openrouterApiKey: string | null;
  ollamaBaseUrl: string | null;
  selectedGeminiModel: string;
  selectedOpenAIModel: string;
  selectedGroqTextModel: string;
  selectedGridWrenModel: string;
  selectedOllamaModel: string;
  selectedOpenRouterModel: string;
  ollamaModels: ModelRecord[];
  openrouterModels: ModelRecord[];
}

/** Credential setters resolve true once the keyring holds the value (false: kept for this run only). */
export interface ApiKeysActions {
  setGeminiApiKey: (key: string | null) => Promise<boolean>;
  setGroqApiKey: (key: string | null) => Promise<boolean>;
  setOpenAIApiKey: (key: string | null) => Promise<boolean>;
  setGridwrenApiKey: (token: string | null) => Promise<boolean>;
  setOpenrouterApiKey: (key: string | null) => Promise<boolean>;
  setOllamaBaseUrl: (url: string | null) => Promise<boolean>;
  setSelectedGeminiModel: (key: string) => void;
  setSelectedOpenAIModel: (key: string) => void;
  setSelectedGroqTextModel: (key: string) => void;
  setSelectedGridWrenModel: (key: string) => void;
  setSelectedOllamaModel: (key: string) => void;
  setSelectedOpenRouterModel: (key: string) => void;
  setOllamaModels: (models: ModelRecord[]) => void;
  setOpenrouterModels: (models: ModelRecord[]) => void;
}

export type ApiKeysState = ApiKeysData & ApiKeysActions;

export const API_KEYS_DEFAULTS: ApiKeysData = {
  geminiApiKey: null,
  groqApiKey: null,
  openaiApiKey: null,
  gridwrenApiKey: null,
  openrouterApiKey: null,
  ollamaBaseUrl: null,
  ...DEFAULT_MODELS,
  ollamaModels: DEFAULT_OLLAMA_MODELS.map((m) => ({ ...m })),
  openrouterModels: DEFAULT_OPENROUTER_MODELS.map((m) => ({ ...m })),
};

/** Clear-text secrets found in the persisted entry and not yet moved to the keyring. */
export const legacyClearTextKeys = new Map<SecretKeyField, string>();

const PROVIDER_OF = Object.fromEntries(PROVIDER_IDS.map((id) => [PROVIDER_FIELDS[id].credential, id])) as Record<CredentialField, ProviderId>;

function normalise(value: string | null): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

// The credential-setter rule: a non-empty credential selects its provider when none is selected.
function selectIfNone(field: CredentialField, value: string | null) {
  if (value === null) return;
  const providers = useProviderStore.getState();
  if (providers.textGenerationProvider === null) providers.setTextGenerationProvider(PROVIDER_OF[field]);
}

export const useApiKeysStore = create<ApiKeysState>()(
  persist(
    (set) => {
      const secretSetter = (field: SecretKeyField) => (raw: string | null) => {
        const value = normalise(raw);
        legacyClearTextKeys.delete(field); // a new value replaces the clear-text one, which the next save drops
        set({ [field]: value } as Partial<ApiKeysData>);
        selectIfNone(field, value);
        return writeSecret(field, value);
      };
      const modelSetter = (field: ModelField) => (key: string) => set({ [field]: key } as Partial<ApiKeysData>);
      return {
        ...API_KEYS_DEFAULTS,
        setGeminiApiKey: secretSetter(PROVIDER_FIELDS.gemini.credential),
        setGroqApiKey: secretSetter(PROVIDER_FIELDS.groq.credential),
        setOpenAIApiKey: secretSetter(PROVIDER_FIELDS.openai.credential),
        setGridwrenApiKey: secretSetter(PROVIDER_FIELDS.gridwren.credential),
        setOpenrouterApiKey: secretSetter(PROVIDER_FIELDS.openrouter.credential),
        setOllamaBaseUrl: (raw) => {
          const value = normalise(raw);
          set({ ollamaBaseUrl: value });
          selectIfNone(PROVIDER_FIELDS.ollama.credential, value);
          return Promise.resolve(true);
        },
        setSelectedGeminiModel: modelSetter(PROVIDER_FIELDS.gemini.model),
        setSelectedOpenAIModel: modelSetter(PROVIDER_FIELDS.openai.model),
        setSelectedGroqTextModel: modelSetter(PROVIDER_FIELDS.groq.model),
        setSelectedGridWrenModel: modelSetter(PROVIDER_FIELDS.gridwren.model),
        setSelectedOllamaModel: modelSetter(PROVIDER_FIELDS.ollama.model),
        setSelectedOpenRouterModel: modelSetter(PROVIDER_FIELDS.openrouter.model),
        setOllamaModels: (models) => set({ ollamaModels: models }),
        setOpenrouterModels: (models) => set({ openrouterModels: models }),
      };
    },
    {
      name: "api-keys-storage",
      version: 0,
      storage: createJSONStorage(() => safeLocalStorage),
      partialize: (s) => {
        const kept: Record<string, unknown> = {};
        for (const key of Object.keys(API_KEYS_DEFAULTS) as (keyof ApiKeysData)[]) {
          if (!(SECRET_KEY_FIELDS as readonly string[]).includes(key)) kept[key] = s[key];
        }
        // A clear-text key already on disk stays there until the keyring holds it, so a
        // missing keyring never loses it; nothing new is ever written in the clear.
        for (const [field, value] of legacyClearTextKeys) if (s[field] === value) kept[field] = value;
        return kept as Partial<ApiKeysState>;
      },
      merge: (persisted, current) => {
        const stored = { ...((persisted as Record<string, unknown> | undefined) ?? {}) };
        for (const field of SECRET_KEY_FIELDS) {
          const value = stored[field];
          if (typeof value === "string" && value.trim() !== "") legacyClearTextKeys.set(field, value);
          else delete stored[field];
        }
        const known: Record<string, unknown> = {};
        for (const key of Object.keys(API_KEYS_DEFAULTS)) if (key in stored) known[key] = stored[key];
        return { ...current, ...(known as Partial<ApiKeysData>) };
      },
    },
  ),
);
