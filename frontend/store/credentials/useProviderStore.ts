// The chosen text-generation provider, persisted under "provider-storage".
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { safeLocalStorage } from "../persistence";
import { isProviderId, type ProviderId } from "./providers";

export interface ProviderState {
  textGenerationProvider: ProviderId | null;
  setTextGenerationProvider: (provider: ProviderId | null) => void;
}

export const useProviderStore = create<ProviderState>()(
  persist(
    (set) => ({
      textGenerationProvider: null,
      setTextGenerationProvider: (provider) => set({ textGenerationProvider: provider }),
    }),
    {
      name: "provider-storage",
      version: 0,
      storage: createJSONStorage(() => safeLocalStorage),
      partialize: (s) => ({ textGenerationProvider: s.textGenerationProvider }),
      // An unknown id from a damaged entry means no selection, not a provider we cannot serve.
      merge: (persisted, current) => {
        const stored = (persisted as Partial<ProviderState> | undefined)?.textGenerationProvider;
        return { ...current, textGenerationProvider: isProviderId(stored) ? stored : null };
      },
    },
  ),
);
