// The signed-in user, persisted under "user-storage" without the service token,
// which lives in the keyring like the API keys.
import { create } from "zustand";
import { createJSONStorage, persist } from "zustand/middleware";
import { safeLocalStorage } from "../persistence";
import { writeSecret } from "./keyring";
import { useApiKeysStore } from "./useApiKeysStore";

export interface Subscription {
  plan: string;
  [field: string]: unknown;
}

export interface User {
  email: string;
  name: string;
  picture?: string | null;
  /** The service token; restored from the keyring at start-up. */
  token?: string | null;
  subscription?: Subscription;
}

export interface UserState {
  user: User | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  /** Signs in; a user with a token also stores it as the service credential (which may select "gridwren"). */
  login: (user: User) => Promise<void>;
  logout: () => Promise<void>;
}

/** A clear-text token that an earlier version left in the entry, not yet in the keyring. */
export const legacyClearTextUser: { token: string | null } = { token: null };

export const useUserStore = create<UserState>()(
  persist(
    (set) => ({
      user: null,
      isAuthenticated: false,
      isLoading: true,
      login: async (user) => {
        const token = typeof user.token === "string" && user.token !== "" ? user.token : null;
        legacyClearTextUser.token = null;
        set({ user: { ...user, token }, isAuthenticated: true, isLoading: false });
        if (token) await Promise.all([writeSecret("userToken", token), useApiKeysStore.getState().setGridwrenApiKey(token)]);
      },
      logout: async () => {
        legacyClearTextUser.token = null;
        set({ user: null, isAuthenticated: false, isLoading: false });
        await writeSecret("userToken", null);
      },
    }),
    {
      name: "user-storage",
      version: 0,
      storage: createJSONStorage(() => safeLocalStorage),
      partialize: (s) => {
        if (!s.user) return { user: null, isAuthenticated: s.isAuthenticated } as Partial<UserState>;
        const { token, ...rest } = s.user;
        const keep = legacyClearTextUser.token !== null && token === legacyClearTextUser.token;
        return { user: keep ? { ...rest, token } : rest, isAuthenticated: s.isAuthenticated } as Partial<UserState>;
      },
      merge: (persisted, current) => {
        const stored = persisted as Partial<UserState> | undefined;
        const user = stored?.user && typeof stored.user === "object" ? { ...stored.user } : null;
        if (user) {
          if (typeof user.token === "string" && user.token !== "") legacyClearTextUser.token = user.token;
          else user.token = null;
        }
        return { ...current, user, isAuthenticated: user !== null, isLoading: false };
      },
    },
  ),
);

/** Puts a new service token (and subscription, when given) into the signed-in user. */
export async function updateSignedInUser(token: string, subscription?: Subscription): Promise<void> {
  const { user } = useUserStore.getState();
  if (!user) return;
  legacyClearTextUser.token = null;
  useUserStore.setState({ user: { ...user, token, ...(subscription ? { subscription } : {}) } });
  await writeSecret("userToken", token);
}
