// The host paints the window before the page exists, so it cannot read local storage: it reads the theme choice
// from this file in the app's data folder instead. The page writes it whenever the choice is applied.
import { isInsideHost } from "../../host/invoke";
import { fs } from "../../host/fs";
import { paths } from "../../host/paths";
import type { ThemeChoice } from "./theme";

export const HOST_THEME_FILE = "theme";

/** Writes the choice where the host looks for it at the next start; does nothing outside the host. */
export async function rememberThemeForHost(choice: ThemeChoice): Promise<void> {
  if (!isInsideHost()) return;
  const folder = await paths.resolveDirectory("appData");
  await fs.mkdir(folder, { recursive: true });
  await fs.writeTextFile(await paths.join(folder, HOST_THEME_FILE), choice);
}
