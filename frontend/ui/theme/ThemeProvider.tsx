import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useState, type ReactNode } from "react";
import {
  applyTheme,
  readThemeChoice,
  resolveTheme,
  saveThemeChoice,
  systemPrefersDark,
  watchSystemTheme,
  type ResolvedTheme,
  type ThemeChoice,
} from "./theme";
import { rememberThemeForHost } from "./hostTheme";

export interface ThemeContextValue {
  theme: ThemeChoice;
  resolvedTheme: ResolvedTheme;
  setTheme(choice: ThemeChoice): void;
  /** Switches between light and dark from whatever is shown now. */
  toggleTheme(): void;
}

const ThemeContext = createContext<ThemeContextValue | null>(null);

export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setThemeState] = useState<ThemeChoice>(readThemeChoice);
  const [prefersDark, setPrefersDark] = useState(systemPrefersDark);
  const resolvedTheme = resolveTheme(theme, prefersDark);

  // Before paint, so a dark start never flashes light.
  useLayoutEffect(() => applyTheme(resolvedTheme), [resolvedTheme]);
  useEffect(() => watchSystemTheme(setPrefersDark), []);
  // Also at start: a choice saved before the host read the file reaches it too.
  useEffect(() => {
    rememberThemeForHost(theme).catch((error: unknown) => console.error("Failed to save theme for the window:", error));
  }, [theme]);

  const setTheme = useCallback((choice: ThemeChoice) => {
    saveThemeChoice(choice);
    setThemeState(choice);
  }, []);
  const toggleTheme = useCallback(() => setTheme(resolvedTheme === "dark" ? "light" : "dark"), [resolvedTheme, setTheme]);

  const value = useMemo(() => ({ theme, resolvedTheme, setTheme, toggleTheme }), [theme, resolvedTheme, setTheme, toggleTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const value = useContext(ThemeContext);
  if (!value) throw new Error("useTheme must be used inside ThemeProvider");
  return value;
}
