// The assistant's greeting that every fresh chat starts with. It is never stored
// in the database; its time is when the page was loaded.
import { formatMessageTime } from "./ids";
import type { ChatMessage } from "./types";

const PAGE_LOADED_AT = formatMessageTime();

export const WELCOME_TEXT = [
  "Hello! 👋 I'm your AI assistant, ready to help you work with data.",
  "",
  "**What can I help you with?**",
  "",
  "- Web scraping",
  "- Data parsing",
  "- Table extraction",
  "",
  "| Feature | Status |",
  "| --- | --- |",
  "| Web scraping | ✅ Ready |",
  "| Table parsing | ✅ Ready |",
  "| PDF parsing | ✅ Ready |",
  "| Image parsing | ✅ Ready |",
  "| JSON, XLS reading | 🚧 Coming soon |",
].join("\n");

export function welcomeMessage(): ChatMessage {
  return { type: "text", content: WELCOME_TEXT, isUser: false, timestamp: PAGE_LOADED_AT };
}
