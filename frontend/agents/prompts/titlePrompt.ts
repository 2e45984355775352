// Chat titles: the single user prompt. The user's words go between the quotes
// as they were typed, without escaping.
const LINES = [
  "Generate a concise, descriptive title for a chat conversation based on this user message: \"{message}\"",
  "",
  "The title should:",
  "- Be clear and descriptive (max {max} characters)",
  "- Capture the main topic or intent of the conversation",
  "- Not include quotation marks or special formatting",
  "- Be suitable for display in a chat list",
  "",
  "You may optionally suggest a single emoji that represents the topic or intent of the conversation. The emoji should be relevant and expressive.",
];

export function titlePrompt(message: string, maxLength: number): string {
  // {max} first, so a "{max}" typed by the user stays as typed.
  return LINES.map((line) => line.split("{max}").join(String(maxLength)))
    .map((line) => line.split("{message}").join(message))
    .join("\n");
}
