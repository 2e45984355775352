const SECTIONS = [
  ["Our Mission", "Give everyone who works with data a fast, private workbench: collect it from the web, open it at any size, and ask it questions in plain words."],
  ["Collect: AI-Assisted Web Crawling", "An agent browses pages for you and turns what it reads into clean tables, with every step shown as it works."],
  ["Open: Millions of Rows in Seconds", "CSV, Parquet, JSON and JSON Lines files of any size open locally and page instantly."],
  ["Analyze: Ask Questions, Get Answers", "Describe what you want to know; a model writes the SQL and your machine runs it."],
  ["Your Data Stays Yours", "Chats, tables and results are kept on this computer. Nothing is uploaded except what you send to the model you chose."],
];

export function ProductOverview() {
  return (
    <div className="relative z-10 flex max-w-md flex-col gap-5">
      {SECTIONS.map(([title, text]) => (
        <section key={title}>
          <h2 className="text-[14px] font-semibold text-foreground">{title}</h2>
          <p className="mt-1 text-[13px] leading-relaxed text-muted-foreground">{text}</p>
        </section>
      ))}
    </div>
  );
}
