// The example prompts of the Tips tab.
export const SCRAPING_PROMPT = "Visit hackernews and";
export const SCRAPING_ACTIONS = ["Get the top story titles and view counts", "Get comments of the first article"];
export const LOOKUP_PROMPT = "Search for nvidia stock price";
export const BUILD_PROMPT =
  "Visit https://chatgpt.com, type \"Implement a simple timer app with start, pause and reset buttons in a single HTML file\" into the prompt box (#prompt-textarea), wait one second, then submit it by clicking the send button (button[data-testid='send-button']).";
export const QUICK_STARTS = [
  "Learn about quantum computing",
  "Search for latest AI news",
  "Explain how React works under the hood",
  "Research climate change solutions",
  "Summarize recent tech trends",
  "Find recipes for pasta",
];
