// Export of a sorted or filtered table asks what the file should hold.
import { Button } from "../../ui/Button";
import { WorkspaceModal } from "../../ui/WorkspaceModal";

export type ExportChoice = "view" | "whole";

export function ExportChoiceDialog({ open, filtered, onOpenChange, onChoose }: { open: boolean; filtered: boolean; onOpenChange(open: boolean): void; onChoose(choice: ExportChoice): void }) {
  const choose = (choice: ExportChoice) => {
    onOpenChange(false);
    onChoose(choice);
  };
  return (
    <WorkspaceModal
      open={open}
      onOpenChange={onOpenChange}
      title="Export CSV"
      description={filtered ? "Export the filtered rows, in the order shown, or the whole file as it is." : "Export the rows in the order shown, or the whole file as it is."}
      footer={
        <>
          <Button onClick={() => choose("whole")}>The whole file</Button>
          <Button autoFocus variant="primary" onClick={() => choose("view")}>
            {filtered ? "The filtered rows" : "The sorted rows"}
          </Button>
        </>
      }
    />
  );
}
