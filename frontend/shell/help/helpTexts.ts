// The help screen's texts.
export const GETTING_STARTED = [
  {
    title: "Tables",
    description: "Open large table data files locally",
    path: "/tables",
    steps: [
      '1. Click "Open" in the Tables sidebar or press {mod}O',
      "2. Select your CSV, JSON, JSONL, or Parquet file",
      "3. View and analyze millions of rows instantly",
      "4. Split, join, or export data as needed",
    ],
  },
  {
    title: "Chats",
    description: "Have intelligent conversations with AI",
    path: "/chats",
    steps: [
      '1. Click "New Chat" in the Chats sidebar',
      "2. Type your message or upload an image",
      "3. Get AI-powered responses with reasoning steps",
      "4. View generated tables and data in the preview panel",
    ],
  },
];

export const KEY_FEATURES = [
  {
    title: "AI-Powered Conversations",
    text: "Chat with advanced AI models that can reason through complex problems, analyze images, generate structured data, and provide detailed explanations with step-by-step reasoning.",
  },
  {
    title: "Local Database Storage",
    text: "All your chats are stored locally on your device using SQLite. Your data never leaves your computer, ensuring complete privacy and offline access.",
  },
];

export const FAQ: ReadonlyArray<[string, string]> = [
  [
    "How do I configure my API keys?",
    "Open the Account screen from the user menu at the bottom of the sidebar, or press Ctrl+, — it is there whether or not you are signed in. Under API Keys, paste a key for Gemini, Groq or OpenAI (or OpenRouter) and press Save; then choose the provider under Provider Settings, or in the picker of a new chat. Ollama runs on your own computer and needs no key, only its address. Keys are kept in your system's keyring on this device.",
  ],
  [
    "Can I use the app without an internet connection?",
    "You can browse and edit your existing chats offline since all data is stored locally. However, you need an internet connection to send new messages to AI, as these features require API access to external services.",
  ],
  [
    "Where is my data stored?",
    "All your chats are stored in a local SQLite database on your computer. The database file is located in your application's data directory. Your data never leaves your device except when communicating with AI providers for generating responses.",
  ],
  [
    "How do I delete a chat?",
    "Hover over the chat in the sidebar and click the trash icon that appears. You'll be asked to confirm the deletion. Note that this action cannot be undone, so make sure you want to permanently delete the item.",
  ],
  [
    "Can I export my chat history?",
    "For chats that generate tables, you can export the table data as CSV by clicking the download button in the table preview. Full export functionality for all data is planned for future updates.",
  ],
  [
    "What AI models are supported?",
    "Grid Wren works with Google Gemini (Gemini 2.5 Flash, Gemini 2.5 Flash Lite), OpenAI (GPT-5 Mini, GPT-5 Nano), Groq (Kimi K2 Instruct, GPT OSS 120B, GPT OSS 20B), OpenRouter and Ollama (with the models you list for them), and GridWrenn once you are signed in. Add the provider's key on the Account screen and choose the provider and model there or in a new chat. Models differ in speed, abilities and price.",
  ],
  [
    "How do I view AI reasoning steps?",
    'During a chat conversation, when the AI is processing your message, you may see a "Reasoning..." indicator with expandable steps. Click on it to see the AI\'s thought process. This feature is available for models that support extended thinking and reasoning.',
  ],
  [
    "Can I customize the app theme?",
    "Yes! The app automatically adapts to your system's light or dark mode preference. You can also manually toggle between light and dark themes in the application settings. The theme preference is saved and will persist across app restarts.",
  ],
];

export const QUICK_TIPS = [
  "Chat titles are automatically generated based on your conversation content",
  "Upload images in chats to get AI analysis and descriptions",
  "Tables generated in chats can be exported as CSV files",
  "The preview panel shows web content, tables, and other structured data",
  "All your data is stored locally - no cloud sync required",
];
