/** The text of a thrown value: the host's error text, an Error's message, or the value itself. */
export function errorMessage(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}
