// The desktop clipboard, through the host (the page's own clipboard API needs a user gesture and a secure origin).
import { invoke } from "./bridge";

export const clipboard = {
  writeText: (text: string) => invoke<null>("clipboard.write_text", { text }),
};
