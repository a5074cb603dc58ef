create or alter trigger %1 for %2
active after %3 position 0
as
begin
  post_event '%4';
end