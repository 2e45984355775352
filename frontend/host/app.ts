// Facility wrappers: the application, its window and the operating system.
import { invoke } from "./bridge";

export const app = {
  name: () => invoke<string>("app.name"),
  version: () => invoke<string>("app.version"),
  identifier: () => invoke<string>("app.identifier"),
};

export type Size = { width: number; height: number };
export type Position = { x: number; y: number };

export const mainWindow = {
  title: () => invoke<string>("window.title"),
  innerSize: () => invoke<Size>("window.inner_size"),
  outerSize: () => invoke<Size>("window.outer_size"),
  innerPosition: () => invoke<Position>("window.inner_position"),
  scaleFactor: () => invoke<number>("window.scale_factor"),
  theme: () => invoke<"light" | "dark">("window.theme"),
  isFocused: () => invoke<boolean>("window.is_focused"),
  toggleMaximize: () => invoke<null>("window.toggle_maximize"),
};

export const os = {
  platform: () => invoke<string>("os.platform"),
  arch: () => invoke<string>("os.arch"),
  version: () => invoke<string>("os.version"),
  family: () => invoke<string>("os.family"),
  locale: () => invoke<string | null>("os.locale"),
};
