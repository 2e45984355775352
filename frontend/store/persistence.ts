// Local storage for the persisted stores. zustand's persist writes
// {"state": {...}, "version": 0} under the store's key after every change and
// reads it back synchronously when the store is created, before any render.
import { createJSONStorage, type PersistStorage, type StateStorage } from "zustand/middleware";

// Outside a page (the Node test runs of modules that import the stores) there is no storage at all:
// nothing is kept and nothing is worth logging.
const storage = (): Storage | null => (typeof localStorage === "undefined" ? null : localStorage);

/**
 * localStorage whose failures (a full quota, storage turned off) are logged and
 * swallowed: a change the user made must not fail because it could not be saved.
 */
export const safeLocalStorage: StateStorage = {
  getItem(name) {
    try {
      return storage()?.getItem(name) ?? null;
    } catch (error) {
      console.error(`Failed to read ${name} from local storage:`, error);
      return null;
    }
  },
  setItem(name, value) {
    try {
      storage()?.setItem(name, value);
    } catch (error) {
      console.error(`Failed to save ${name} to local storage:`, error);
    }
  },
  removeItem(name) {
    try {
      storage()?.removeItem(name);
    } catch (error) {
      console.error(`Failed to remove ${name} from local storage:`, error);
    }
  },
};

export function localJSONStorage<S>(): PersistStorage<S> {
  return createJSONStorage<S>(() => safeLocalStorage)!;
}

/** The persisted part of a state: its data fields without the fields named in `exclude` (actions are never data). */
export function withoutFields<S extends object>(exclude: readonly (keyof S)[] = []) {
  return (state: S): Partial<S> => {
    const kept: Partial<S> = {};
    for (const [key, value] of Object.entries(state) as [keyof S, S[keyof S]][]) {
      if (typeof value === "function" || exclude.includes(key)) continue;
      kept[key] = value;
    }
    return kept;
  };
}
